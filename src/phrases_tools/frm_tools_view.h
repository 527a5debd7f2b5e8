#pragma once
// frmToolsView "工具-查看": the tool the main window's tools list or query list names, read-only,
// with its picture (program or file) and category. "复制" puts name, path and description on the
// clipboard as text and closes; "复制文件" puts the tool's file on the clipboard as a file copy
// (nothing is pasted; the window stays open); "打开路径" opens the folder that holds it.
#include "phrases_tools/tool_fields.h"
#include "ui/common/data_window.h"

class QLabel;
class XPCmdButton;

class frmToolsView : public DataWindow {
    Q_OBJECT
public:
    explicit frmToolsView(const Services& services, QWidget* parent = nullptr);

    ToolFields& fields() const { return *m_fields; }
    QLabel* img() const { return m_img; }
    XPCmdButton* btnCopy() const { return m_btnCopy; }
    XPCmdButton* btnCopyFile() const { return m_btnCopyFile; }
    XPCmdButton* btnOpenPath() const { return m_btnOpenPath; }
    // The type of the tool shown: 0 program, 1 file (the picture img shows).
    int ShownType() const { return m_type; }

    void CopyClick();
    void CopyFileClick();
    void OpenPathClick();

protected:
    void LoadOwn() override;
    QWidget* MainTextBox() override;

private:
    ToolFields* m_fields;
    QLabel* m_img;
    XPCmdButton* m_btnCopy;
    XPCmdButton* m_btnCopyFile;
    XPCmdButton* m_btnOpenPath;
    int m_type = 0;
};

// The text "复制" puts on the clipboard: the trimmed name, CR LF, the trimmed path, CR LF, the
// trimmed description (empty ones included).
QString ToolCopyText(const QString& name, const QString& path, const QString& description);
