#pragma once

// Qt's own texts (file dialogs, standard buttons, context menus of text
// fields) in Turkish, from the translations Qt installs beside itself.
// Once per process; false when the Turkish catalogue is not installed.
bool installQtTranslations();
