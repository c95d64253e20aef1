#pragma once
#include "base/Geometry.h"
