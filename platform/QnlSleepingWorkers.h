#pragma once
// OpenMP's waiting workers: by default the runtime lets a thread that waits for work spin for a
// while before it sleeps. On a machine whose cores other processes keep busy, the spinning
// threads take the cores from the threads that do the work, so that a loop on many threads
// runs slower than on one. The runtime reads its wait policy once, when it is loaded, so the
// program sets OMP_WAIT_POLICY=PASSIVE (waiting threads sleep at once) and starts itself anew.
// A policy the user set is kept.

// Called first thing in main. Without OMP_WAIT_POLICY in the environment it sets it to PASSIVE
// and replaces the process by a fresh start of the same executable with the same arguments;
// it returns only when the policy was set already or the new start failed (the program then
// runs on with the runtime's default). Returns true when the policy in force is the user's or
// PASSIVE.
bool QnlSleepingWorkers();
