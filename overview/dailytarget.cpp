#include "dailytarget.h"

#include <QSettings>

#include <algorithm>

const QString DailyTarget::kSettingsKey = QStringLiteral("Settings/DailyTargetKcal");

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

void DailyTarget::read(const QSettings &settings)
{
    bool ok = false;
    const int stored = settings.value(kSettingsKey, kDefault).toInt(&ok);
    setKcal(ok ? stored : kDefault);
}

void DailyTarget::write(QSettings &settings) const
{
    settings.setValue(kSettingsKey, m_kcal);
}

QString targetStatusText(qint64 total, int target)
{
    if (total > target)
        return QStringLiteral("目標を %1 kcal 超過").arg(total - target);
    return QStringLiteral("目標まで %1 kcal").arg(target - total);
}
