#pragma once

#include <QDialog>

class DailyTarget;
class QCheckBox;
class QSpinBox;

// 設定: the daily calorie target and whether a start without a file
// opens the log used last. OK stores the target in target and the other in
// the settings store.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(DailyTarget &target, QWidget *parent = nullptr);

    void accept() override;

private:
    DailyTarget &m_target;
    QSpinBox *m_kcal;
    QCheckBox *m_reopenLastLog;
};
