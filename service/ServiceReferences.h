#pragma once

// Gives inventory the service-order answers of its usage questions; the shell calls it at
// start-up.
void registerServiceAnswers();
