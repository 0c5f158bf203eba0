#pragma once

#include "daynutrients.h"

#include <QObject>
#include <QString>

class QSettings;

// The daily calorie target (目標カロリー) the overview and the status bar
// measure a day against, with the salt target and the energy-share ranges.
// The settings store keeps them; a value outside the allowed range (a
// hand-edited store) reads as the nearest allowed one.
class DailyTarget : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefault = 2000;
    static constexpr int kMinimum = 800;
    static constexpr int kMaximum = 5000;
    static const QString kSettingsKey;

    explicit DailyTarget(int kcal = kDefault, QObject *parent = nullptr);

    int kcal() const { return m_kcal; }
    // Clamps to the allowed range; emits changed when the value moves.
    void setKcal(int kcal);
    const NutrientGoals &nutrientGoals() const { return m_goals; }
    // Clamps to the allowed limits; emits changed when the goals move.
    void setNutrientGoals(const NutrientGoals &goals);

    void read(const QSettings &settings);
    void write(QSettings &settings) const;

signals:
    void changed(int kcal);

private:
    int m_kcal;
    NutrientGoals m_goals;
};

// The status bar's comparison of a day's total with the target:
// "目標まで 146 kcal" or "目標を 230 kcal 超過".
QString targetStatusText(qint64 total, int target);
