/*
 * Edits the daily targets and the reopen choice in a form filled from the current values. The
 * widgets hold the changes until OK, when accept() commits typed text, builds a new set of goals
 * and hands everything over; Cancel stores nothing. Each low and high share spin box limits the
 * other through its signals, so a pair cannot cross while being edited.
 */
#include "settingsdialog.h"

#include "dailytarget.h"
#include "pomariapp.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <cmath>

namespace {

QSpinBox *shareSpin(const QString &objectName, int value, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(objectName);
    spin->setRange(0, 100);
    spin->setSuffix(QStringLiteral(" %"));
    spin->setValue(value);
    return spin;
}

} // namespace

SettingsDialog::SettingsDialog(DailyTarget &target, QWidget *parent)
    : QDialog(parent)
    , m_target(target)
    , m_kcal(new QSpinBox(this))
    , m_salt(new QDoubleSpinBox(this))
    , m_reopenLastLog(new QCheckBox(QStringLiteral("起動時に前回の記録ファイルを開く"), this))
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("設定"));
    m_kcal->setObjectName(QStringLiteral("dailyTargetSpin"));
    // The range must come before the value: a QSpinBox starts with 0 to 99 and would cut a larger
    // target down to 99.
    m_kcal->setRange(DailyTarget::kMinimum, DailyTarget::kMaximum);
    m_kcal->setSingleStep(50);
    m_kcal->setSuffix(QStringLiteral(" kcal"));
    m_kcal->setValue(target.kcal());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so OK runs the override below, which stores the values before
    // closing.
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

    const NutrientGoals &goals = target.nutrientGoals();
    m_salt->setObjectName(QStringLiteral("saltTargetSpin"));
    m_salt->setDecimals(1);
    // Salt is held in whole tenths of a gram; dividing by 10.0 rather than 10 keeps the fraction,
    // so 65 shows as 6.5.
    m_salt->setRange(NutrientGoals::kMinimumSaltTenths / 10.0, NutrientGoals::kMaximumSaltTenths / 10.0);
    m_salt->setSingleStep(0.5);
    m_salt->setSuffix(QStringLiteral(" g 未満"));
    m_salt->setValue(goals.saltTenths / 10.0);
    layout->addRow(QStringLiteral("1 日の塩分の目標(&S):"), m_salt);
    auto *saltNote = new QLabel(QStringLiteral("食塩相当量。女性の目標量は 6.5 g 未満です。"), this);
    saltNote->setObjectName(QStringLiteral("saltTargetNote"));
    layout->addRow(saltNote);

    // Object names, labels and goals.shares are matched by index, so their orders must change
    // together.
    const char *const objectNames[] = {"protein", "fat", "carbohydrate"};
    const QString labels[] = {QStringLiteral("たんぱく質(&P):"), QStringLiteral("脂質(&F):"),
                              QStringLiteral("炭水化物(&C):")};
    for (size_t i = 0; i < m_shares.size(); ++i) {
        const QString name = QLatin1String(objectNames[i]);
        QSpinBox *low = shareSpin(name + QStringLiteral("LowSpin"), goals.shares[i].low, this);
        QSpinBox *high = shareSpin(name + QStringLiteral("HighSpin"), goals.shares[i].high, this);
        // A range never ends below where it starts.
        high->setMinimum(low->value());
        // For a range of 13 to 20, low now allows 0 to 20 and high 13 to 100; equal ends are
        // allowed. The two connections below keep these limits current as either value changes.
        low->setMaximum(high->value());
        connect(low, &QSpinBox::valueChanged, high, &QSpinBox::setMinimum);
        connect(high, &QSpinBox::valueChanged, low, &QSpinBox::setMaximum);
        auto *row = new QHBoxLayout;
        row->addWidget(low);
        row->addWidget(new QLabel(QStringLiteral("〜"), this));
        row->addWidget(high);
        row->addStretch(1);
        // Takes the text before the shortcut mark, so "脂質(&F):" gives "脂質" for the accessible
        // names.
        const QString nutrient = labels[i].section(u'(', 0, 0);
        low->setAccessibleName(QStringLiteral("%1の下限 (%)").arg(nutrient));
        high->setAccessibleName(QStringLiteral("%1の上限 (%)").arg(nutrient));
        auto *label = new QLabel(labels[i], this);
        label->setBuddy(low);
        layout->addRow(label, row);
        m_shares[i] = {low, high};
    }
    layout->addRow(new QLabel(QStringLiteral("エネルギー比率の目標。集計と塩分の欄がこの範囲と比べます。"), this));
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
    m_salt->interpretText();
    NutrientGoals goals;
    // Rounds back to tenths, 6.5 giving 65; truncating could lose a tenth when the product falls
    // just below a whole number.
    goals.saltTenths = int(std::lround(m_salt->value() * 10));
    for (size_t i = 0; i < m_shares.size(); ++i) {
        // Both texts are committed before either value is read, since a change to one end can move
        // the other's limit.
        m_shares[i].first->interpretText();
        m_shares[i].second->interpretText();
        goals.shares[i] = {m_shares[i].first->value(), m_shares[i].second->value()};
    }
    m_target.setNutrientGoals(goals);
    CPomariApp::setReopensLastLog(m_reopenLastLog->isChecked());
    QDialog::accept();
}
