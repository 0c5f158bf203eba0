#pragma once

#include <QDialog>

// The About box: the icon, the program's name and version, OK, and the
// source of the catalog's figures.
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    static const QString kCatalogSource;
    explicit CAboutDlg(QWidget *parent = nullptr);
};
