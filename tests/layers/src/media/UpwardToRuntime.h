#pragma once
#include "runtime/Settings.h"
