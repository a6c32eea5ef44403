/*
 * Plays key sound n from the file n.wav in the program folder, through the installed player or
 * else a module player made once; a SoundRecorder is the installed player while it lives.
 */
#include "os/key_sound.h"

#include "os/program_folder.h"
#include "base/module_loading.h"

#include <QFileInfo>

namespace tessaly {

namespace {

// Plays through the key sound module, loaded at the first sound a file exists for.
class ModulePlayer : public KeySoundPlayer {
public:
    void play(int n) override
    {
        const QString path = programFile(QString::number(n) + QStringLiteral(".wav"));
        if (!QFileInfo::exists(path))
            return;
        using PlayFile = void (*)(const QString &);
        // Looked up once, at the first sound whose file exists; a null function leaves every later
        // sound silent.
        static const auto playFile =
            reinterpret_cast<PlayFile>(programModuleFunction("key_sound", "tessalyPlayKeySoundFile"));
        if (playFile)
            playFile(path);
    }
};

KeySoundPlayer *realPlayer()
{
    static ModulePlayer *player = new ModulePlayer;
    return player;
}

KeySoundPlayer *g_player = nullptr;

} // namespace

void PlayKeySound(int n)
{
    // Only sounds 0 to 12 play; any other number does nothing.
    if (n < 0 || n > 12)
        return;
    (g_player ? g_player : realPlayer())->play(n);
}

KeySoundPlayer *installKeySoundPlayer(KeySoundPlayer *player)
{
    KeySoundPlayer *previous = g_player;
    g_player = player;
    return previous;
}

SoundRecorder::SoundRecorder() : m_previous(installKeySoundPlayer(this)) {}

SoundRecorder::~SoundRecorder()
{
    // Puts back the player installed before this recorder; null means the module player again.
    installKeySoundPlayer(m_previous);
}

} // namespace tessaly
