#pragma once

// Gives inventory and the customer maintenance the service-order answers of their usage
// questions; the shell calls it at start-up.
void registerServiceAnswers();
