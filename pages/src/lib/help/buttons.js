// Which help topic each screen's help button leads to, and its label.
const screens = {
  '/accountant': { slug: 'working-with-your-accountant' },
  '/gst-hst': { slug: 'gst-hst-returns' },
  '/gst-hst/return': { slug: 'gst-hst-returns' },
  '/journal': { slug: 'journal-entries' },
  '/journal/recurring': { slug: 'recurring-entries' },
  '/owner-draws': { slug: 'sole-proprietors' },
  '/payables': { slug: 'bills' },
  '/payables/owner': { slug: 'owner-paid-bills' },
  '/payables/payments/new': { slug: 'owner-paid-bills', label: 'Paying with your own card' },
  '/payroll': { slug: 'payroll' },
  '/reconcile': { slug: 'reconciling' },
  '/reconcile/[id]': { slug: 'reconciling', label: 'Help with reconciling' },
  '/sales': { slug: 'invoicing' },
  '/settings': { slug: 'lock-date' },
  '/settings/invoicing': { slug: 'stripe-key', label: 'How to connect Stripe' }
};

// { slug, label } for a screen's route (as in the route table) and its address's query.
export function helpFor(route, searchParams = new URLSearchParams()) {
  if (route === '/journal/new') {
    const recurring = ['repeat', 'recurring', 'due'].some((key) => searchParams.has(key));
    return { slug: recurring ? 'recurring-entries' : 'journal-entries', label: 'Help' };
  }
  const screen = screens[route];
  return screen ? { slug: screen.slug, label: screen.label ?? 'Help' } : null;
}
