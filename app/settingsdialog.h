#pragma once

#include <QDialog>

#include <array>
#include <utility>

class DailyTarget;
class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;

// 設定: the daily calorie and salt targets, the energy-share ranges of
// protein, fat and carbohydrate, and whether a start without a file opens
// the log used last. OK stores the targets in target and the other in the
// settings store.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(DailyTarget &target, QWidget *parent = nullptr);

    void accept() override;

private:
    DailyTarget &m_target;
    QSpinBox *m_kcal;
    QDoubleSpinBox *m_salt;
    // The low and high end of each share, in kEnergyNutrients order.
    std::array<std::pair<QSpinBox *, QSpinBox *>, 3> m_shares{};
    QCheckBox *m_reopenLastLog;
};
