/*
 * Runs two ways of changing the food catalog's files: the full editor dialog and the quick
 * registration of a single food. Both build a FoodEditor from the catalog's directory, let the
 * user work on it, and after a save go through reloadCatalog, which reads the FoodCatalog again in
 * place and signals the result. An unreadable file or a cancelled dialog ends the command before
 * the catalog in use is touched.
 */
#include "foodcommands.h"

#include "edithistory.h"
#include "foodcatalog.h"
#include "foodeditordialog.h"
#include "pomaridoc.h"
#include "prompts.h"

#include <QDir>

FoodCommands::FoodCommands(FoodCatalog &catalog, const CPomariDoc &document,
                           EditHistory &history, QWidget *dialogParent)
    : m_catalog(catalog)
    , m_document(document)
    , m_history(history)
    , m_dialogParent(dialogParent)
{
}

std::optional<FoodEditor> FoodCommands::readEditor(QWidget *parent) const
{
    QString failedPath;
    std::optional<FoodEditor> editor = FoodEditor::read(m_catalog.directory(), &failedPath);
    if (!editor) {
        Prompts::warn(parent, QStringLiteral("食品カタログのファイル %1 を開けません。")
                                  .arg(QDir::toNativeSeparators(failedPath)));
    }
    return editor;
}

void FoodCommands::editFoods()
{
    std::optional<FoodEditor> editor = readEditor(m_dialogParent);
    if (!editor)
        return;
    FoodEditorDialog dialog(std::move(*editor), m_document.log(), installedCatalogDir(),
                            userCatalogDir(), m_dialogParent);
    // The log can be read again from disk while the dialog is open.
    connect(&m_document, &CPomariDoc::contentsChanged, &dialog, &FoodEditorDialog::countLogFoods);
    // Accepting is not enough: an empty savedDir means there is no directory to read the catalog
    // from again, so the log is left alone too.
    if (dialog.exec() != QDialog::Accepted || dialog.savedDir().isEmpty())
        return;
    // Renames reach the log before the catalog is reloaded, so views refreshed by catalogReloaded
    // find both changed. With no renames nothing goes to the history, which would otherwise gain
    // an empty undo step.
    if (const QList<DayChange> changes = foodRenameChanges(m_document.log(), dialog.logRenames());
        !changes.isEmpty())
        m_history.changeDays(changes, QStringLiteral("食品名の変更"));
    reloadCatalog(dialog.savedDir(), m_dialogParent);
}

std::optional<QString> FoodCommands::registerFood(const QString &name, QWidget *parent)
{
    std::optional<FoodEditor> editor = readEditor(parent);
    if (!editor)
        return std::nullopt;
    int category = 2;  // 副菜: what an unlisted food most often is
    QString newName = name;
    QString calorieText;
    Nutrients nutrients;
    if (!askFood(*editor, QStringLiteral("新しい食品の登録"), category, newName, calorieText,
                 nutrients, -1, true, parent))
        return std::nullopt;
    editor->add(category, newName, calorieText, nutrients);
    const FoodEditor::SaveResult result = editor->save(installedCatalogDir(), userCatalogDir());
    if (result.error) {
        Prompts::warn(parent, catalogSaveFailedMessage(*result.error));
        return std::nullopt;
    }
    reloadCatalog(result.dir, parent);
    return newName;
}

void FoodCommands::reloadCatalog(const QString &dir, QWidget *parent)
{
    const QString where = QDir::toNativeSeparators(dir);
    // The files are saved; a catalog that cannot be read back keeps the
    // figures in use until the next start.
    if (const std::optional<CatalogError> error = m_catalog.LoadFoodCatalog(dir)) {
        Prompts::warn(parent,
                      QStringLiteral("食品の一覧を %1 に保存しましたが、読み込み直せませんでした: %2")
                          .arg(where, QDir::toNativeSeparators(error->path)));
        return;
    }
    // Reached only after a successful load, so receivers can read the new figures straight from
    // the catalog.
    emit catalogReloaded();
    emit statusMessage(QStringLiteral("食品の一覧を %1 に保存しました。").arg(where));
}
