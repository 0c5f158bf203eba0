#pragma once

#include <QObject>

#include <QList>

#include <initializer_list>

class QSocketNotifier;

// Turns the given Unix signals into a Qt signal delivered by the event
// loop, nested dialog loops included. The handler only writes the signal's
// number into a pipe, which is all it may safely do; the rest happens here,
// outside it. Signals ignored when the watch is made are left ignored. One
// watch per process.
class SignalWatch : public QObject
{
    Q_OBJECT

public:
    explicit SignalWatch(std::initializer_list<int> watched, QObject *parent = nullptr);
    ~SignalWatch() override;

signals:
    void caught(int signal);

private:
    void readPending();

    QList<int> m_signals;
    QSocketNotifier *m_notifier = nullptr;
};
