/*
 * Defines the one lcProjects category object that the header declares.
 */
#include "projects/projects_logging.h"

Q_LOGGING_CATEGORY(lcProjects, "vantorel.projects")
