#pragma once
#include "builder/project/ProjectModel.h"
#include "builder/window/ImagesPage.h"
#include "drop/DropTarget.h"
