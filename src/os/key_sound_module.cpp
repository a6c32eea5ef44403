// The key sounds' player on Qt Multimedia, a module loaded at the first key
// sound (base/module_loading.h).
#include <QAudioDevice>
#include <QHash>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

// One sound effect per file, made on first use and kept, so a key plays
// without loading its file again. A new key cuts off the sound still playing.
class EffectPlayer {
public:
    void play(const QString &path)
    {
        if (QMediaDevices::audioOutputs().isEmpty())
            return;
        if (m_current)
            m_current->stop();
        QSoundEffect *&effect = m_effects[path];
        if (!effect) {
            effect = new QSoundEffect;
            effect->setSource(QUrl::fromLocalFile(path));
        }
        effect->play();
        m_current = effect;
    }

private:
    QHash<QString, QSoundEffect *> m_effects;   // live as long as the program
    QSoundEffect *m_current = nullptr;
};

} // namespace

// Plays the wave file at path, which exists; nothing without an audio device.
extern "C" void tessalyPlayKeySoundFile(const QString &path)
{
    static EffectPlayer *player = new EffectPlayer;
    player->play(path);
}
