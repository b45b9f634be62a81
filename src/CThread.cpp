#include "CThread.h"

#include <system_error>

#include <easylogging++.h>

CThread::CThread(std::mutex* writeMutex, AutoResetEvent* runFinished)
    : m_writeMutex(writeMutex), m_runFinished(runFinished)
{
}

CThread::~CThread()
{
    Quit();
}

int CThread::Run()
{
    return 1;
}

int CThread::Start()
{
    try {
        m_thread = std::thread(&CThread::ThreadFunc, this);
    } catch (const std::system_error& e) {
        LOG(INFO) << " [Error]: worker thread not started: " << e.what();
        return 0;
    }
    return 1;
}

int CThread::SetTask(Task* task)
{
    m_task = task;
    return 1;
}

int CThread::Wake()
{
    m_state.store(ThreadStateRun);
    m_wake.set();
    return 1;
}

int CThread::RunTask(Task* task)
{
    SetTask(task);
    Wake();
    return 1;
}

int CThread::Leave()
{
    m_state.store(ThreadStateLeave);
    m_wake.set();
    return 1;
}

void CThread::Quit()
{
    if (!m_thread.joinable()) return;
    m_quit.store(true);
    m_wake.set();
    m_thread.join();
}

unsigned CThread::ThreadFunc(void* worker)
{
    auto* self = static_cast<CThread*>(worker);
    for (;;) {
        LOG(INFO) << " The Adrress of p is: " << worker;
        if (self->m_quit.load()) return 1;
        const int state = self->m_state.load();
        if (state == ThreadStateIdle) {
            self->m_wake.wait();
        } else if (state == ThreadStateLeave) {
            return 1;
        } else {
            self->Run();
            self->m_state.store(ThreadStateIdle);
            if (self->m_runFinished) self->m_runFinished->set();
        }
    }
}
