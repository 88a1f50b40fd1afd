// Where the program is downloaded from, as the accountant package's read-me names it
// (src/accountant/product_site.hpp holds the same text; a test keeps the two alike).
export const productSite = 'https://bexlor.ca/accounting';
