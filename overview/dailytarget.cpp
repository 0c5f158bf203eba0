/*
 * Keeps a daily calorie goal together with salt and energy-share goals and moves them to and from
 * a settings store. Both setters clamp first and compare afterwards, so changed is emitted only
 * when the kept value really differs. Reading goes through the same setters, and the signal
 * carries the calories even when only the nutrient goals moved.
 */
#include "dailytarget.h"

#include <QSettings>

#include <algorithm>

const QString DailyTarget::kSettingsKey = QStringLiteral("Settings/DailyTargetKcal");

namespace {

const QString kSaltKey = QStringLiteral("Settings/DailySaltTargetTenths");
// Per value in kEnergyNutrients order: the low and the high end.
const std::array<std::pair<QString, QString>, 3> kShareKeys{{
    {QStringLiteral("Settings/ProteinShareLow"), QStringLiteral("Settings/ProteinShareHigh")},
    {QStringLiteral("Settings/FatShareLow"), QStringLiteral("Settings/FatShareHigh")},
    {QStringLiteral("Settings/CarbohydrateShareLow"), QStringLiteral("Settings/CarbohydrateShareHigh")},
}};

// A value that is no number, such as "abc", gives the fallback rather than toInt's 0.
int storedInt(const QSettings &settings, const QString &key, int fallback)
{
    bool ok = false;
    const int stored = settings.value(key, fallback).toInt(&ok);
    return ok ? stored : fallback;
}

} // namespace

DailyTarget::DailyTarget(int kcal, QObject *parent)
    : QObject(parent)
    , m_kcal(std::clamp(kcal, kMinimum, kMaximum))
{
}

void DailyTarget::setKcal(int kcal)
{
    kcal = std::clamp(kcal, kMinimum, kMaximum);
    if (kcal == m_kcal)
        return;
    m_kcal = kcal;
    emit changed(m_kcal);
}

void DailyTarget::setNutrientGoals(const NutrientGoals &goals)
{
    const NutrientGoals clamped = goals.clamped();
    if (clamped == m_goals)
        return;
    m_goals = clamped;
    emit changed(m_kcal);
}

// Can emit changed twice; a listener on the first still sees the old nutrient goals.
void DailyTarget::read(const QSettings &settings)
{
    setKcal(storedInt(settings, kSettingsKey, kDefault));
    NutrientGoals goals;
    goals.saltTenths = storedInt(settings, kSaltKey, NutrientGoals::kDefaultSaltTenths);
    for (size_t i = 0; i < kShareKeys.size(); ++i) {
        // The freshly built goals supply the fallback for a missing share.
        goals.shares[i].low = storedInt(settings, kShareKeys[i].first, goals.shares[i].low);
        goals.shares[i].high = storedInt(settings, kShareKeys[i].second, goals.shares[i].high);
    }
    setNutrientGoals(goals);
}

void DailyTarget::write(QSettings &settings) const
{
    settings.setValue(kSettingsKey, m_kcal);
    settings.setValue(kSaltKey, m_goals.saltTenths);
    for (size_t i = 0; i < kShareKeys.size(); ++i) {
        settings.setValue(kShareKeys[i].first, m_goals.shares[i].low);
        settings.setValue(kShareKeys[i].second, m_goals.shares[i].high);
    }
}

QString targetStatusText(qint64 total, int target)
{
    // Meeting the target exactly is not over it: 2000 of 2000 reads 目標まで 0 kcal.
    if (total > target)
        return QStringLiteral("目標を %1 kcal 超過").arg(total - target);
    return QStringLiteral("目標まで %1 kcal").arg(target - total);
}
