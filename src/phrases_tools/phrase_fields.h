#pragma once
// The edit area the phrase manager, New and Edit windows share: frame "Frame1" with the phrase box
// txtContent (label "内容：", multi-line, a vertical scroll bar, at most 150 typed characters) and
// the category box cbType (label "分类：", "请选择分类" and the phrase categories), and the hidden
// category id txtTypeId, kept by the category choice: "" while entry 0 is selected, else the id of
// the simpletype row named by the entry. The choice runs on every change of cbType, by the user or
// from code, under the owning window's error boundary (a category gone meanwhile is reported there).
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>

#include "phrases_tools/phrase_logic.h"

class QComboBox;
class QFrame;
class QLabel;
class QWidget;
class Settings;
class LimitedPlainTextEdit;

inline constexpr int kPhraseTypingLimit = 150;

class PhraseFields : public QObject {
    Q_OBJECT
public:
    // Creates Frame1 on `window` at `frameTwips`; `guard` runs the category choice under the
    // window's error boundary.
    // config: the settings whose Sort orders the category box.
    PhraseFields(QWidget* window, const Settings& config, const QRect& frameTwips,
                 std::function<void(const std::function<void()>&)> guard);

    QFrame* Frame1() const { return m_Frame1; }
    LimitedPlainTextEdit* txtContent() const { return m_txtContent; }
    QComboBox* cbType() const { return m_cbType; }
    const QString& txtTypeId() const { return m_txtTypeId; }

    // "请选择分类" and the phrase categories, entry 0 selected. DbError to the caller.
    void FillCategories();
    // Selects the entry with this text; when none has it the selection stays.
    void SelectCategoryByName(const QString& name);
    // The boxes as the workflow reads them.
    // A category shown whose id the choice could not read is read again (ShownCategoryId: DbError
    // to the caller).
    PhraseForm Form() const;
    // Focus to the box a refused check names.
    void Focus(PhraseFocus focus);
    // The phrase box emptied, with the focus.
    void ClearContent();

private:
    void CategoryChosen();

    const Settings& m_config;
    std::function<void(const std::function<void()>&)> m_guard;
    QFrame* m_Frame1 = nullptr;
    QLabel* m_Label2 = nullptr;
    LimitedPlainTextEdit* m_txtContent = nullptr;
    QLabel* m_lblGoods = nullptr;
    QComboBox* m_cbType = nullptr;
    QString m_txtTypeId;
};
