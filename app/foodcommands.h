#pragma once

#include <QObject>
#include <QString>

class CPomariDoc;
class EditHistory;
class FoodCatalog;
class QWidget;

// The food editor (食品の登録と編集) on the catalog's files. After a save the
// catalog is read again in place, so that whatever holds it shows the new
// figures once catalogReloaded arrives. Foods the user renamed in the log
// as well are renamed there as one step of the log's history.
class FoodCommands : public QObject
{
    Q_OBJECT

public:
    // dialogParent owns the editor and the message boxes. All of them must
    // outlive this object.
    FoodCommands(FoodCatalog &catalog, const CPomariDoc &document, EditHistory &history,
                 QWidget *dialogParent);

    void editFoods();

signals:
    // The food editor saved the catalog and it was read again.
    void catalogReloaded();
    // A note for the status bar.
    void statusMessage(const QString &text);

private:
    FoodCatalog &m_catalog;
    const CPomariDoc &m_document;
    EditHistory &m_history;
    QWidget *m_dialogParent;
};
