#pragma once
#include "builder/project/ProjectModel.h"
#include "builder/window/PictureListPage.h"
#include "drop/DropTarget.h"
