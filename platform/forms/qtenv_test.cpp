// One application object for all the window kit's tests.
#include "tests/support/testing_app.h"

CAMBIALI_TEST_APPLICATION("platform_forms_tests")
