#include "job/profile_job.h"

// The stages are not built yet: a job that names one fails plainly rather
// than reporting success for work it did not do.
void ProfileJob::runStage3() {
    fail(-1, "Unknown Error.");
}

void ProfileJob::runStage4() {
    fail(-1, "Unknown Error.");
}

void ProfileJob::runStage123() {
    fail(-1, "Unknown Error.");
}
