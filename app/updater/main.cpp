// The updater program, started by marlowen from its own folder.

#include "gui/shell/Logging.h"
#include "updater/Entry.h"

int main(int argc, char** argv)
{
    return mw::updater::RunUpdater(argc, argv, &mw::gui::InitLogging);
}
