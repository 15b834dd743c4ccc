// The dispatch table: the one place that knows every scene's handler.
#include "match/match.h"
#include "screens/screens.h"
#include "shell/shell.h"

const SceneHandler SceneTable[kSceneCount] = {
    SceneTitle,           // 0 title
    SceneLevelSelect,     // 1 level select
    ScenePlayerSelect1P,  // 2 1P character select
    ScenePlayerSelect2P,  // 3 2P character select
    SceneVsIntro,         // 4 VS intro
    SceneMatch1P,         // 5 1P match
    SceneMatch2P,         // 6 2P match
    SceneWin,             // 7 win
    SceneEnding,          // 8 ending
    SceneLose,            // 9 lose
    SceneResult2P,        // 10 2P result
    ScenePause1P,         // 11 1P pause
    ScenePause2P,         // 12 2P pause
    SceneHelp,            // 13 help
    SceneOption,          // 14 option
    SceneKeyConfig1,      // 15 key configuration, joypad 1
    SceneKeyConfig2,      // 16 key configuration, joypad 2
    SceneCredits,         // 17 credits
};
