// Definitions of the screen globals declared in screens/screens.h.
#include "screens/screens.h"

int VsIntroFrame;
float VsLeftX;
float VsLeftY;
float VsMarkX;
float VsMarkY;
float VsMarkScale;
float VsMarkAngle;
float VsRightX;
float VsRightY;

int KeyConfigRow1;
int KeyConfigRow2;
