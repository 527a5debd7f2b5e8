#pragma once
// The one way a data window is opened by its name: a table of openers, name -> a function that
// makes the window on the program's services, opens it modally (DataWindow::Open) and returns
// when it has closed. The program fills the table once (program/view_windows.h); the menu
// commands and the view road open a window by looking its name up.
//
//     DataWindowOpeners openers;
//     openers.Add<frmKnowledgeView>(QStringLiteral("frmKnowledgeView"));
//     openers.Open(QStringLiteral("frmKnowledgeView"), services);   // false: no such window
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "ui/common/services.h"

// Makes W on the services, opens it and returns when it has closed.
template <typename W>
void OpenDataWindow(const Services& services)
{
    W window(services);
    window.Open();
}

class DataWindowOpeners {
public:
    using Opener = std::function<void(const Services&)>;

    void Add(const QString& name, Opener opener) { m_openers.insert(name, std::move(opener)); }
    template <typename W>
    void Add(const QString& name)
    {
        Add(name, &OpenDataWindow<W>);
    }

    bool Has(const QString& name) const { return m_openers.contains(name); }
    QStringList Names() const { return m_openers.keys(); }
    // Opens the named window and returns when it has closed; false (nothing opens) for a name the
    // table does not hold.
    bool Open(const QString& name, const Services& services) const
    {
        const auto it = m_openers.constFind(name);
        if (it == m_openers.constEnd())
            return false;
        (*it)(services);
        return true;
    }

private:
    QHash<QString, Opener> m_openers;
};
