#include "settingsdialog.h"

#include "dailytarget.h"
#include "pomariapp.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

SettingsDialog::SettingsDialog(DailyTarget &target, QWidget *parent)
    : QDialog(parent)
    , m_target(target)
    , m_kcal(new QSpinBox(this))
    , m_reopenLastLog(new QCheckBox(QStringLiteral("起動時に前回の記録ファイルを開く"), this))
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("設定"));
    m_kcal->setObjectName(QStringLiteral("dailyTargetSpin"));
    m_kcal->setRange(DailyTarget::kMinimum, DailyTarget::kMaximum);
    m_kcal->setSingleStep(50);
    m_kcal->setSuffix(QStringLiteral(" kcal"));
    m_kcal->setValue(target.kcal());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("1 日の目標カロリー(&T):"), m_kcal);
    auto *note = new QLabel(QStringLiteral("%1〜%2 kcal。集計とステータス バーがこの値と比べます。")
                                .arg(DailyTarget::kMinimum)
                                .arg(DailyTarget::kMaximum),
                            this);
    note->setWordWrap(true);
    layout->addRow(note);
    m_reopenLastLog->setObjectName(QStringLiteral("reopenLastLogCheck"));
    m_reopenLastLog->setChecked(CPomariApp::reopensLastLog());
    layout->addRow(m_reopenLastLog);
    layout->addRow(buttons);
}

void SettingsDialog::accept()
{
    // A value typed but not yet confirmed with Return counts too.
    m_kcal->interpretText();
    m_target.setKcal(m_kcal->value());
    CPomariApp::setReopensLastLog(m_reopenLastLog->isChecked());
    QDialog::accept();
}
