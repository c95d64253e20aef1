#pragma once
#include "base/Geometry.h"
#include "media/Picture.h"
