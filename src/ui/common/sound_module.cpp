// The message sound's player, a module of its own (quorvel-sound.so beside the program) so that
// Qt Multimedia and the audio libraries under it are loaded when a box first plays its sound,
// not at every start. SoundEffectPlayer (message_boxes.cpp) opens it.
#include <QSoundEffect>
#include <QUrl>

// A sound effect owned by `parent`.
extern "C" Q_DECL_EXPORT QObject* qv_sound_effect_new(QObject* parent)
{
    return new QSoundEffect(parent);
}

// Plays the WAV file at `path` on an effect made by qv_sound_effect_new.
extern "C" Q_DECL_EXPORT void qv_sound_effect_play(QObject* effect, const QString* path)
{
    auto* sound = qobject_cast<QSoundEffect*>(effect);
    if (!sound || !path)
        return;
    sound->setSource(QUrl::fromLocalFile(*path));
    sound->play();
}
