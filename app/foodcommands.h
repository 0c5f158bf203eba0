#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "foodeditor.h"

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
    // Registers a new food in the catalog's files as the food editor's 追加
    // does, offering name in the editor's small dialog (category 副菜), and
    // reads the catalog again; the name it got, or nullopt when the user
    // cancelled or the files could not be read or saved (said in a box).
    std::optional<QString> registerFood(const QString &name, QWidget *parent);

signals:
    // The food editor saved the catalog and it was read again.
    void catalogReloaded();
    // A note for the status bar.
    void statusMessage(const QString &text);

private:
    // The editor's lists of the catalog in use, or nullopt when a file
    // cannot be read (said in a box over parent).
    std::optional<FoodEditor> readEditor(QWidget *parent) const;
    // Reads the catalog again from dir, where it was just saved.
    void reloadCatalog(const QString &dir, QWidget *parent);

    FoodCatalog &m_catalog;
    const CPomariDoc &m_document;
    EditHistory &m_history;
    QWidget *m_dialogParent;
};
