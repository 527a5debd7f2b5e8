/*
 * Holds the phrase box, the category box and the id behind the chosen category. Filling or
 * selecting in the box changes its index, which runs CategoryChosen through the guard and so keeps
 * the id in step with the entry. Form then gathers text, index, id and name for the workflow in
 * phrase_logic.
 */
#include "phrases_tools/phrase_fields.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>

#include "app/qt_edge.h"
#include "app/typed_settings.h"
#include "ui/common/combo_database.h"
#include "ui/common/data_window.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

namespace {

// Places in twips inside Frame1.
constexpr QRect kPhraseLabel2(120, 240, 600, 255);
// The boxes start at 720, where the labels end (120 + 600).
constexpr QRect kPhraseTxtContent(720, 200, 4200, 1560);
// On the drop-down's row, its height: the text stands level with the drop-down's.
constexpr QRect kPhraseLblGoods(120, 1890, 600, 315);
constexpr QRect kPhraseCbType(720, 1890, 2400, 315);

}  // namespace

// The settings are kept by reference, so they must outlive this object; the guard is called on
// each category change and must stay callable as long.
PhraseFields::PhraseFields(QWidget* window, const Settings& config, const QRect& frameTwips,
                           std::function<void(const std::function<void()>&)> guard)
    : QObject(window), m_config(config), m_guard(std::move(guard))
{
    // A save into a category another workstation deleted meanwhile reads the boxes again.
    if (auto* data = qobject_cast<DataWindow*>(window))
        data->SetCategoryRefill([this] { FillCategories(); });
    using qvui::NewLabel;
    using qvui::Placed;
    m_Frame1 = Placed(new QFrame(window), "Frame1", frameTwips);
    m_Label2 = NewLabel(m_Frame1, "Label2", QStringLiteral("内容："), kPhraseLabel2);
    m_txtContent = Placed(new LimitedPlainTextEdit(m_Frame1), "txtContent", kPhraseTxtContent);
    m_txtContent->setTypingLimit(kPhraseTypingLimit);
    m_txtContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_lblGoods = NewLabel(m_Frame1, "lblGoods", QStringLiteral("分类："), kPhraseLblGoods);
    m_cbType = qvui::NewComboBox(m_Frame1, "cbType", kPhraseCbType);
    // The inner lambda does the lookup and m_guard decides how its errors are handled, so the
    // lookup itself may throw.
    connect(m_cbType, &QComboBox::currentIndexChanged, this, Guarded([this] { m_guard([this] { CategoryChosen(); }); }));
}

void PhraseFields::FillCategories()
{
    // Emptied before the fill, so a fill that throws does not leave the id of an earlier choice.
    m_txtTypeId.clear();
    FillComboShared(qvphrase::CategoryPromptText(), QStringLiteral("name"), QStringLiteral("simpletype"), m_cbType,
                    m_config.Order());
}

void PhraseFields::CategoryChosen()
{
    // Emptied first: a lookup that fails leaves no id of another category behind.
    m_txtTypeId.clear();
    m_txtTypeId = LookupComboIdShared(QStringLiteral("name"), QStringLiteral("simpletype"), m_cbType);
}

void PhraseFields::SelectCategoryByName(const QString& name)
{
    // A changed selection brings its id along through the signal; choosing the entry already
    // selected sends none and leaves the id as it is.
    SelectComboItemByText(m_cbType, name);
}

PhraseForm PhraseFields::Form() const
{
    // An id read again here goes into the form only; this method is const and m_txtTypeId stays as
    // it was.
    const QString id =
        ShownCategoryId(DbKind::Shared, m_txtTypeId, QStringLiteral("name"), QStringLiteral("simpletype"), m_cbType);
    // The text goes out untrimmed, since the checks and the write trim it themselves.
    return {m_txtContent->toPlainText(), m_cbType->currentIndex(), id, m_cbType->currentText()};
}

void PhraseFields::Focus(PhraseFocus focus)
{
    switch (focus) {
    case PhraseFocus::Content: m_txtContent->setFocus(); break;
    case PhraseFocus::Category: m_cbType->setFocus(); break;
    // Refusals that concern no single box, such as a duplicate phrase, leave the focus where it
    // is.
    case PhraseFocus::None: break;
    }
}

void PhraseFields::ClearContent()
{
    m_txtContent->clear();
    m_txtContent->setFocus();
}
