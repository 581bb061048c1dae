#pragma once
// The one table from the Windows places and program names of the shop's installation to
// their Linux counterparts. Every entry can be moved by one environment setting (an
// empty setting counts as unset), which is how an installation or a test points it
// elsewhere:
//
//   Windows                                    Linux default                  setting
//   c:\drelmo\r42\confQV.json                  /etc/kolvira/confQV.json       KOLVIRA_CONFIG_FALLBACK
//   <shared documents>\Embarcadero\Studio\dbExpress\22.0 (dbxconnections.ini)
//                                              /etc/kolvira/dbexpress         KOLVIRA_DBX_FOLDER
//   <temporary folder> (of DrelmoTemp)         $TMPDIR, else /tmp             KOLVIRA_TEMP
//     (the work folder is DrelmoTemp-<uid> in it)
//   (the user's own state, kept over a reboot) $XDG_STATE_HOME/kolvira, else
//                                              ~/.local/state/kolvira         KOLVIRA_STATE
//     (the update program's copies are in DrelmoUpdate in it; a HOME that is a folder
//     of another user's, kept from that user's environment, gives way with
//     XDG_STATE_HOME to the home of the user database)
//   Log\Pelorin beside the executable          <executable folder>Log/Pelorin KOLVIRA_LOG_FOLDER
//   Sinhro.bat                                 Sinhro.sh                      KOLVIRA_RESTART_SCRIPT
//   7za.exe                                    7za (found on PATH)            KOLVIRA_7ZA
//   swapper.exe                                swapper                        KOLVIRA_SWAPPER
//   Pelorin.exe                                Pelorin                        KOLVIRA_POS_EXE
//   pKolvira.exe                               pkolvira                       KOLVIRA_OWN_EXE
//   nbackup                                    /usr/bin/nbackup               KOLVIRA_NBACKUP
//   gbak                                       /usr/bin/gbak                  KOLVIRA_GBAK
//   fbclient.dll                               libfbclient.so.2               KOLVIRA_FBCLIENT
//   RabbitWrap.dll                             librabbitwrap.so               KOLVIRA_RABBITWRAP
//   ibescript.dll                              libibescript.so                KOLVIRA_IBESCRIPT
//   (the users whose systemd runs without them logged in)
//                                              /var/lib/systemd/linger        KOLVIRA_LINGER_FOLDER
//   (the process id of the running atd)        /run/atd.pid                   KOLVIRA_ATD_PID
//
// A program or library given as a bare name is joined by its callers with the folder the
// system has always used for it (the start folder, the work folder, the base folder) or
// found on the PATH (7za); one given as a path is used as it is.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Place {
    ConfigFallback,
    DbxFolder,
    TempFolder,
    LogFolder,
    RestartScript,
    SevenZip,
    Swapper,
    PosExecutable,
    OwnExecutable,
    Nbackup,
    Gbak,
    FirebirdClient,
    RabbitWrap,
    IbeScript,
    StateFolder,
    LingerFolder,
    AtdPidFile,
};

std::string Where(Place place);

// The name that a program's running process has here, for a program named as the
// Windows installation names it: the table's program for a Windows name it lists
// ("Pelorin.exe", "7za.exe", "Sinhro.bat" ..., letter case ignored; its last part when a
// setting made it a path), otherwise the name without a ".exe" ending (any letter case).
std::string ProcessName(std::string_view programName);

// The work folder of the maintenance, "DrelmoTemp-" and the effective user's id in the
// temporary folder, one per user, as it is kept private (platform/private_folder.h);
// not created here.
std::string WorkFolder();
// Where the copies of the update program lie, each in a folder of its own, a scheduled
// one's from its acceptance to its hour and every one while it runs: "DrelmoUpdate" in
// the user's state folder, which a reboot keeps (the temporary folder is emptied at
// boot while a schedule stays); not created here.
std::string UpdateFolder();

// The program's command-line arguments, without the program name; the program entry
// hands them over once at start.
void SetProgramArguments(std::vector<std::string> arguments);

// The first argument without its first two characters (meant as "--" and the folder,
// dropped whatever they are) when there is one, else the executable's folder ending
// with "/".
std::string BaseFolder();

}  // namespace platform
