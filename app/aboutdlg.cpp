#include "aboutdlg.h"

#include "formtemplate.h"

#include <QLabel>
#include <QPushButton>

const QString CAboutDlg::kCatalogSource =
    QStringLiteral("食品の値の出典：「日本食品標準成分表2020年版（八訂）」（文部科学省）ほか");

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    const FormTemplate form = FormTemplate::build(QStringLiteral(":/forms/about.json"), this);
    // The terms of the food composition tables ask to name them wherever
    // their figures are used; the line goes below the box's own controls.
    auto *source = new QLabel(kCatalogSource, this);
    source->setObjectName(QStringLiteral("sourceLabel"));
    source->setWordWrap(true);
    const int margin = form.control<QLabel>(QStringLiteral("appIcon"))->x();
    const int width = form.size().width() - 2 * margin;
    source->setGeometry(margin, form.size().height(), width, source->heightForWidth(width));
    setFixedSize(form.size().width(), source->geometry().bottom() + 1 + margin);
    connect(form.control<QPushButton>(QStringLiteral("okButton")), &QPushButton::clicked, this,
            &QDialog::accept);
}
