/*
 * Carries out the confirm step shared by the New and Edit windows: the boxes and the picture go
 * through SavePersonal, and true comes back only when no error, failed check or refused picture
 * stopped it.
 */
#include "private_files/personal_edit_window.h"

#include "data/pylib.h"
#include "ui/common/limited_edit.h"
#include "ui/common/picture_area.h"

PersonalEditWindow::PersonalEditWindow(const Services& services, const QString& name, PersonalWindowKind kind)
    : DataWindow(services, name), m_fields(new PersonalFields(this, kind))
{
}

QWidget* PersonalEditWindow::MainTextBox()
{
    return m_fields->txtCaption();
}

bool PersonalEditWindow::Save(PersonalWriter writer)
{
    static const clsPYLib noPinyin;
    const clsPYLib& pinyin = services().pinyin ? *services().pinyin : noPinyin;
    PersonalSave saved;
    auto write = [&] {
        saved = SavePersonal(writer, m_fields->Form(), pictureArea().picture(), pinyin, nullptr, services().views);
    };
    // Only a newly chosen picture makes the save read a file, so that case alone gets the busy
    // run. A false from either run ends here, before saved is looked at.
    const bool readsFile = pictureArea().picture().pending() == PendingPicture::Pending::Replace;
    if (!(readsFile ? RunBusy(write) : RunGuarded(write)))
        return false;
    if (!saved.check.ok) {
        m_fields->ShowCheck(saved.check);
        return false;
    }
    if (saved.pictureRefusal != PictureRefusal::None) {
        Message(pictureArea().store().RefusalMessage(saved.pictureRefusal));
        return false;
    }
    return true;
}
