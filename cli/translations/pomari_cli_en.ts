<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>CommandLineText</name>
    <message numerus="yes">
        <source>warning: %n foods left out: their keys are not dates (YYYYMMDD, 00010101 to 99991231)</source>
        <translation>
            <numerusform>warning: %n food left out: its key is not a date (YYYYMMDD, 00010101 to 99991231)</numerusform>
            <numerusform>warning: %n foods left out: their keys are not dates (YYYYMMDD, 00010101 to 99991231)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>warning: no day shows the meals of %n of the keys: they are not dates (YYYYMMDD, 00010101 to 99991231)</source>
        <translation>
            <numerusform>warning: no day shows the meals of %n key: it is not a date (YYYYMMDD, 00010101 to 99991231)</numerusform>
            <numerusform>warning: no day shows the meals of %n of the keys: they are not dates (YYYYMMDD, 00010101 to 99991231)</numerusform>
        </translation>
    </message>
</context>
</TS>
