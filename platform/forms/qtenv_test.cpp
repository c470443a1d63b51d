// One application object for all the window kit's tests.
#include "platform/forms/testing_app.h"

CAMBIALI_TEST_APPLICATION("platform_forms_tests")
