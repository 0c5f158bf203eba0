/*
 * Turns a JSON form description into child widgets of a given parent. build reads the font first,
 * because the converter that turns the rectangles into pixels is made from it, and gives the
 * parent that same font. createControl then makes each widget by its kind, and build places it,
 * names it and stores it for lookup by name.
 */
#include "formtemplate.h"

#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

QStringList FormTemplate::japaneseFamilies(const QStringList &preferred)
{
    QStringList families;
    for (const QString &face : preferred) {
        if (QFontDatabase::hasFamily(face))
            families.append(face);
    }
    // Added without a check, so the list has at least one family even when no preferred face is
    // installed.
    families.append(QStringLiteral("IPAPGothic"));
    return families;
}

QFont FormTemplate::dialogFont(const QString &face, int points)
{
    QFont font;
    font.setFamilies(japaneseFamilies({face}));
    font.setPointSize(points);
    return font;
}

namespace {

// parent owns the control made. An unknown kind ends the program, so the caller can use the result
// without a null check.
QWidget *createControl(const QJsonObject &description, QWidget *parent)
{
    const QString kind = description.value(u"kind").toString();
    const QString text = description.value(u"text").toString();
    if (kind == u"label") {
        auto *label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    if (kind == u"icon") {
        auto *label = new QLabel(parent);
        // For an icon, text is the image's file name, not words to show; its size is 32 when
        // pixels is missing.
        label->setPixmap(QIcon(text).pixmap(description.value(u"pixels").toInt(32)));
        return label;
    }
    if (kind == u"listbox") {
        auto *list = new QListWidget(parent);
        list->setSortingEnabled(false);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return list;
    }
    if (kind == u"button" || kind == u"defaultbutton") {
        auto *button = new QPushButton(text, parent);
        // As on the desktop: Return presses the focused button, else the default.
        button->setAutoDefault(true);
        button->setDefault(kind == u"defaultbutton");
        return button;
    }
    if (kind == u"edit") {
        auto *edit = new QLineEdit(text, parent);
        edit->setReadOnly(description.value(u"readOnly").toBool());
        return edit;
    }
    if (kind == u"combobox") {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        // Return in the editable field would otherwise add the typed text to the list as a new
        // item.
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    qFatal("form: unknown control kind %s", qPrintable(kind));
}

} // namespace

FormTemplate FormTemplate::build(const QString &resource, QWidget *parent)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("form: cannot read %s", qPrintable(resource));
    const QJsonObject form = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject fontDescription = form.value(u"font").toObject();
    const QFont font = dialogFont(fontDescription.value(u"face").toString(),
                                  fontDescription.value(u"points").toInt(8));

    FormTemplate result(font);
    parent->setFont(font);
    const QJsonArray size = form.value(u"size").toArray();
    result.m_size = result.m_units.toPixels(QSize(size.at(0).toInt(), size.at(1).toInt()));
    if (form.contains(u"caption"))
        parent->setWindowTitle(form.value(u"caption").toString());

    for (const QJsonValue value : form.value(u"controls").toArray()) {
        const QJsonObject description = value.toObject();
        QWidget *control = createControl(description, parent);
        const QJsonArray rect = description.value(u"rect").toArray();
        // rect holds x, y, width and height in dialog units, so a form follows the size of its
        // font.
        control->setGeometry(result.m_units.toPixels(
            QRect(rect.at(0).toInt(), rect.at(1).toInt(), rect.at(2).toInt(), rect.at(3).toInt())));
        const QString name = description.value(u"name").toString();
        control->setObjectName(name);
        // What a screen reader says where the control's text does not tell.
        if (const QString spoken = description.value(u"accessibleName").toString(); !spoken.isEmpty()) {
            control->setAccessibleName(spoken);
            // An editable combo box passes the keyboard focus to its inner line edit, so that
            // needs the spoken name too.
            if (const auto *combo = qobject_cast<QComboBox *>(control); combo && combo->lineEdit())
                combo->lineEdit()->setAccessibleName(spoken);
        }
        // Unnamed controls are created but cannot be looked up. If two share a name, the later one
        // replaces the earlier in the lookup.
        if (!name.isEmpty())
            result.m_controls.insert(name, control);
    }
    parent->resize(result.m_size);
    return result;
}
