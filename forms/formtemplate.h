#pragma once

#include "dialogunits.h"

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <QWidget>

// A form laid out in dialog units, read from a JSON description in the
// resources (res/forms). Controls are created in the description's order,
// which is also their tab order, and are named for lookup.
class FormTemplate
{
public:
    // Builds the form's controls as children of parent, sizes parent to the
    // form and sets its font and caption. Aborts on a malformed resource,
    // which is a build fault, not a user's.
    static FormTemplate build(const QString &resource, QWidget *parent);

    template <typename T>
    T *control(const QString &name) const
    {
        return qobject_cast<T *>(m_controls.value(name));
    }
    QSize size() const { return m_size; }

    // The font forms are laid out in: the face asked for, then the desktop's
    // Japanese proportional gothic.
    static QFont dialogFont(const QString &face, int points);
    // The installed ones of the faces asked for, then the Japanese
    // proportional gothic every install has. Leaving out missing faces
    // spares a font-matching search for each.
    static QStringList japaneseFamilies(const QStringList &preferred);

private:
    explicit FormTemplate(const QFont &font) : m_units(font) {}

    QHash<QString, QWidget *> m_controls;
    QSize m_size;
    DialogUnits m_units;
};
