// The whole widget layer in one include.
#pragma once

#include "ui/button.h"
#include "ui/containers.h"
#include "ui/image_widget.h"
#include "ui/label.h"
#include "ui/style.h"
#include "ui/text_field.h"
#include "ui/video_player.h"
#include "ui/widget.h"
