#pragma once
// What the private-knowledge New and Edit windows share on top of the data-window family: the
// edit area (personal_fields.h) and "确定" up to the written row: the writer's checks and save
// (personal_logic.h), with the buttons and the close off while a chosen picture is read and on
// again on every path, also after an error.
#include "private_files/personal_fields.h"
#include "ui/common/data_window.h"

class PersonalEditWindow : public DataWindow {
    Q_OBJECT
public:
    PersonalEditWindow(const Services& services, const QString& name, PersonalWindowKind kind);

    PersonalFields& fields() const { return *m_fields; }
    PictureArea& pictureArea() const { return m_fields->pictureArea(); }

protected:
    // The writer's save with the window's boxes and picture; a refused check shows its message
    // and moves the focus, a picture that grew past the limit is refused with the store's text,
    // an error is reported. True when the row was written.
    bool Save(PersonalWriter writer);
    QWidget* MainTextBox() override;

private:
    PersonalFields* m_fields;
};
