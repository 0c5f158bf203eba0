#pragma once

#include <QDialog>

class DailyTarget;
class QSpinBox;

// 設定: the daily calorie target. OK stores the value in target.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(DailyTarget &target, QWidget *parent = nullptr);

    void accept() override;

private:
    DailyTarget &m_target;
    QSpinBox *m_kcal;
};
