#pragma once
#include <vector>

#include "Local.h"
#include "media/Picture.h"
#include "runtime/Settings.h"
  #  include "effects/Region.h"
