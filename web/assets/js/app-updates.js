// Placeholder: this module's screen or service is not built yet.
