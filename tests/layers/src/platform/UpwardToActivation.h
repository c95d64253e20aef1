#pragma once
#include "activation/ScreenSaverInstall.h"
