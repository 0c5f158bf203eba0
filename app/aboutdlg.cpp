#include "aboutdlg.h"

#include "formtemplate.h"

#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    const FormTemplate form = FormTemplate::build(QStringLiteral(":/forms/about.json"), this);
    setFixedSize(form.size());
    connect(form.control<QPushButton>(QStringLiteral("okButton")), &QPushButton::clicked, this,
            &QDialog::accept);
}
