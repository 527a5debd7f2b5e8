/*
 * Creates each view window as a local object, so it lives until Open returns; OpenView compares
 * the exact window name, and an unknown one opens nothing.
 */
#include "ui/main/view_windows.h"

#include "knowledge/frm_knowledge_view.h"
#include "phrases_tools/frm_simple_view.h"

void OpenKnowledgeView(const Services& services)
{
    frmKnowledgeView window(services);
    window.Open();
}

void OpenSimpleView(const Services& services)
{
    frmSimpleView window(services);
    window.Open();
}

void ProgramViewWindows::OpenView(const QString& window)
{
    if (window == QLatin1String("frmKnowledgeView"))
        OpenKnowledgeView(m_services);
    else if (window == QLatin1String("frmSimpleView"))
        OpenSimpleView(m_services);
}
