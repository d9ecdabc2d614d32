#include "gui_message_boxes.h"
