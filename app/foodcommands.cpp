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

void FoodCommands::editFoods()
{
    QString failedPath;
    std::optional<FoodEditor> editor = FoodEditor::read(m_catalog.directory(), &failedPath);
    if (!editor) {
        Prompts::warn(m_dialogParent, QStringLiteral("食品カタログのファイル %1 を開けません。")
                                          .arg(QDir::toNativeSeparators(failedPath)));
        return;
    }
    FoodEditorDialog dialog(std::move(*editor), m_document.log(), installedCatalogDir(),
                            userCatalogDir(), m_dialogParent);
    if (dialog.exec() != QDialog::Accepted || dialog.savedDir().isEmpty())
        return;
    if (const QList<DayChange> changes = foodRenameChanges(m_document.log(), dialog.logRenames());
        !changes.isEmpty())
        m_history.changeDays(changes, QStringLiteral("食品名の変更"));
    const QString where = QDir::toNativeSeparators(dialog.savedDir());
    // The files are saved; a catalog that cannot be read back keeps the
    // figures in use until the next start.
    if (const std::optional<CatalogError> error = m_catalog.LoadFoodCatalog(dialog.savedDir())) {
        Prompts::warn(m_dialogParent,
                      QStringLiteral("食品の一覧を %1 に保存しましたが、読み込み直せませんでした: %2")
                          .arg(where, QDir::toNativeSeparators(error->path)));
        return;
    }
    emit catalogReloaded();
    emit statusMessage(QStringLiteral("食品の一覧を %1 に保存しました。").arg(where));
}
