#pragma once
#include "runtime/Settings.h"
#include "widgets/Look.h"
