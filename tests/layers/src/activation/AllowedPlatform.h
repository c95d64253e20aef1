#pragma once
#include "platform/IniFile.h"
