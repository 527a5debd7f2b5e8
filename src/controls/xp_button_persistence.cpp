// XPButton's persisted properties: their defaults, and the property bag they are read from and
// written to.
#include "controls/xp_button.h"

using namespace xpbutton;

namespace {

// Keys of the persisted properties.
const QString kBType = QStringLiteral("BTYPE"), kTx = QStringLiteral("TX"), kEnab = QStringLiteral("ENAB"),
              kFont = QStringLiteral("FONT"), kColType = QStringLiteral("COLTYPE"), kFocusR = QStringLiteral("FOCUSR"),
              kBCol = QStringLiteral("BCOL"), kBColO = QStringLiteral("BCOLO"), kFCol = QStringLiteral("FCOL"),
              kFColO = QStringLiteral("FCOLO"), kMCol = QStringLiteral("MCOL"), kMPtr = QStringLiteral("MPTR"),
              kMIcon = QStringLiteral("MICON"), kPicN = QStringLiteral("PICN"), kPicH = QStringLiteral("PICH"),
              kUMCol = QStringLiteral("UMCOL"), kSoft = QStringLiteral("SOFT"), kPicPos = QStringLiteral("PICPOS"),
              kNGrey = QStringLiteral("NGREY"), kFx = QStringLiteral("FX"), kHand = QStringLiteral("HAND"),
              kCheck = QStringLiteral("CHECK"), kValue = QStringLiteral("VALUE"),
              kImageIndex = QStringLiteral("ImageIndex"), kBackColorSecond = QStringLiteral("BackColorSecond"),
              kBackOverSecond = QStringLiteral("BackOverSecond"), kDownColor = QStringLiteral("DownColor"),
              kBorderColor = QStringLiteral("BorderColor"), kDownColorSecond = QStringLiteral("DownColorSecond"),
              kGradientDire = QStringLiteral("GradientDire");

// Colours here are &H00BBGGRR: the low byte is red. A set top bit instead marks a system colour,
// whose index is in the low byte, as in kSystemHighlight (index 13).
constexpr OleColor kWhite = 0xFFFFFFu;
constexpr OleColor kSystemHighlight = 0x8000000Du;
constexpr OleColor kDefaultMask = 0xC0C0C0u;

// Turns a system colour index into a plain value: 15 becomes 0x8000000F, which OleColorToRgb
// resolves on the spot. The result is a fixed colour that no longer follows the system scheme.
OleColor SystemPlain(int index)
{
    return OleColorToRgb(0x80000000u | OleColor(index));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Persistence

void XPButton::InitProperties()
{
    // State of a new button that has no bag to read. Several values differ from the fallbacks in
    // ReadProperties, such as style ShadedBlue against Standard3D and white faces against system
    // colour 15, so the two sets can't be merged.
    m_enabled = true;
    m_showFocusRect = true;
    m_useMaskColor = true;
    m_colorScheme = SystemColors;
    m_caption = objectName();
    QFont f = font();
    f.setFamily(QStringLiteral("Verdana"));
    // Qt sends the font and enabled change events from inside these two setters, so the flag must
    // be up before the first and down after the second.
    m_reading = true;
    setFont(f);
    QWidget::setEnabled(true);
    m_reading = false;
    m_buttonType = ShadedBlue;
    // The colour scheme is assigned before this call and m_c.cText is read after it; keep that
    // order.
    LoadSchemeColors();
    m_backColor = kWhite;
    m_backOver = kWhite;
    m_foreColor = m_c.cText;
    // Blue, since the high byte of the three holds the blue part.
    m_foreOver = 0xFF0000u;
    m_maskColor = kDefaultMask;
    SetAccessKey();
    LayoutCaption();
    m_hand = true;
    m_imageIndex = 0;
    m_backColorSecond = m_backOverSecond = m_downColor = kWhite;
    // Kept as a system colour reference, not resolved as SystemPlain would do.
    m_borderColor = kSystemHighlight;
    m_downColorSecond = kWhite;
    m_gradientDire = 0;
}

// Fields are assigned directly, with no setters between them, and the derived state is rebuilt
// once the values it needs are in.
void XPButton::ReadProperties(const QVariantMap& bag)
{
    // The fallback serves only a missing key. A stored value that can't be converted to a number
    // gives 0, which is black.
    auto colour = [&bag](const QString& key, OleColor def) { return OleColor(bag.value(key, def).toUInt()); };
    auto flag = [&bag](const QString& key, bool def) { return bag.value(key, def).toBool(); };
    auto number = [&bag](const QString& key, int def) { return bag.value(key, def).toInt(); };
    m_reading = true;
    m_buttonType = number(kBType, Standard3D);
    m_caption = bag.value(kTx, QString()).toString();
    m_enabled = flag(kEnab, true);
    // Without a stored font the widget keeps the one it has.
    if (bag.contains(kFont))
        setFont(bag.value(kFont).value<QFont>());
    m_colorScheme = number(kColType, SystemColors);
    m_showFocusRect = flag(kFocusR, true);
    m_backColor = colour(kBCol, SystemPlain(15));
    // Falls back to the face colour just read, so a bag with only BCOL = 0x0000FF gives a red face
    // that stays red under the pointer. The text colours below are paired the same way.
    m_backOver = colour(kBColO, m_backColor);
    m_foreColor = colour(kFCol, SystemPlain(18));
    m_foreOver = colour(kFColO, m_foreColor);
    m_maskColor = colour(kMCol, kDefaultMask);
    m_mousePointer = short(number(kMPtr, 0));
    m_mouseIcon = bag.value(kMIcon).value<QPixmap>();
    ApplyMousePointer();
    m_pictureNormal = bag.value(kPicN).value<QPixmap>();
    m_pictureOver = bag.value(kPicH).value<QPixmap>();
    m_useMaskColor = flag(kUMCol, true);
    m_softBevel = flag(kSoft, false);
    m_picturePosition = number(kPicPos, 0);
    m_useGreyscale = flag(kNGrey, false);
    m_effect = number(kFx, 0);
    m_checkBoxBehaviour = flag(kCheck, false);
    m_value = flag(kValue, false);
    QWidget::setEnabled(m_enabled);
    m_reading = false;
    m_hand = false;
    // The caption is placed beside the picture, so the picture is measured first; both wait for
    // the style, caption, font and picture position read above.
    MeasurePicture();
    LayoutCaption();
    SetAccessKey();
    // WriteProperties omits this last group at default values, so each fallback here must equal
    // the default given to unlessDefault there, or an omitted value would come back changed.
    m_imageIndex = short(number(kImageIndex, 0));
    m_backColorSecond = colour(kBackColorSecond, kWhite);
    m_backOverSecond = colour(kBackOverSecond, kWhite);
    m_downColor = colour(kDownColor, kWhite);
    m_borderColor = colour(kBorderColor, kSystemHighlight);
    m_downColorSecond = colour(kDownColorSecond, kWhite);
    m_gradientDire = number(kGradientDire, 0);
}

QVariantMap XPButton::WriteProperties() const
{
    QVariantMap bag;
    // These keys are written even at their defaults, because InitProperties and ReadProperties
    // disagree on some: a new ShadedBlue button would otherwise return as Standard3D.
    bag.insert(kBType, m_buttonType);
    bag.insert(kTx, m_caption);
    bag.insert(kEnab, m_enabled);
    bag.insert(kFont, font());
    bag.insert(kColType, m_colorScheme);
    bag.insert(kFocusR, m_showFocusRect);
    bag.insert(kBCol, m_backColor);
    bag.insert(kBColO, m_backOver);
    bag.insert(kFCol, m_foreColor);
    bag.insert(kFColO, m_foreOver);
    bag.insert(kMCol, m_maskColor);
    bag.insert(kMPtr, m_mousePointer);
    bag.insert(kMIcon, m_mouseIcon);
    bag.insert(kPicN, m_pictureNormal);
    bag.insert(kPicH, m_pictureOver);
    bag.insert(kUMCol, m_useMaskColor);
    bag.insert(kSoft, m_softBevel);
    bag.insert(kPicPos, m_picturePosition);
    bag.insert(kNGrey, m_useGreyscale);
    bag.insert(kFx, m_effect);
    bag.insert(kHand, m_hand);
    bag.insert(kCheck, m_checkBoxBehaviour);
    bag.insert(kValue, m_value);
    auto unlessDefault = [&bag](const QString& key, const QVariant& v, const QVariant& def) {
        if (v != def)
            bag.insert(key, v);
    };
    unlessDefault(kImageIndex, m_imageIndex, short(0));
    unlessDefault(kBackColorSecond, m_backColorSecond, kWhite);
    unlessDefault(kBackOverSecond, m_backOverSecond, kWhite);
    unlessDefault(kDownColor, m_downColor, kWhite);
    // Compares the raw value, so a plain colour that looks the same as the system highlight is
    // still written.
    unlessDefault(kBorderColor, m_borderColor, kSystemHighlight);
    unlessDefault(kDownColorSecond, m_downColorSecond, kWhite);
    unlessDefault(kGradientDire, m_gradientDire, 0);
    return bag;
}
